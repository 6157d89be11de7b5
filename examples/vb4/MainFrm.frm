VERSION 4.00
Begin VB.Form MainFrm 
Caption         =   "Order Desk"
ClientHeight    =   3195
ClientLeft      =   1140
ClientTop       =   1515
ClientWidth     =   4680
Height          =   3600
Left            =   1080
LinkTopic       =   "Form1"
ScaleHeight     =   3195
ScaleWidth      =   4680
Top             =   1170
Width           =   4800
	Begin VB.Frame fraOrder 
	Caption         =   "Order"
	Height          =   1695
	Left            =   120
	TabIndex        =   2
	Top             =   120
	Width           =   4455
		Begin VB.TextBox txtQty 
		Height          =   285
		Left            =   1320
		TabIndex        =   0
		Text            =   "1"
		Top             =   360
		Width           =   855
		End
		Begin VB.Label lblQty 
		Caption         =   "&Quantity:"
		Height          =   255
		Left            =   120
		TabIndex        =   3
		Top             =   390
		Width           =   1095
		End
	End
Begin VB.CommandButton cmdTotal 
  Caption         =   "&Total"
  Default         =   -1  'True
  Height          =   495
  Left            =   3360
  TabIndex        =   1
  Top             =   2520
  Width           =   1215
End
End
Attribute VB_Name = "MainFrm"
Attribute VB_Creatable = False
Attribute VB_Exposed = False
Option Explicit

' Prices are kept in cents so that totals never round.
Private mTotal As Long
Private Const MSG_BAD As String = "Please type a number (don't use letters)"

Private Sub cmdTotal_Click()
Dim qty As Integer
	Dim i As Integer
  If Not IsNumeric(txtQty.Text) Then
	MsgBox MSG_BAD, 48, "Order Desk"   ' the user's "Quantity" box
   Exit Sub
		Else
qty = CInt(txtQty.Text)
      End If
mTotal = 0
  For i = 1 To qty
	mTotal = mTotal + UnitPrice(i)
	  Next i
    Select Case mTotal
 Case Is > 100000
   Caption = "Big order: " & Format$(mTotal / 100, "0.00")
 Case 0
   Caption = "Nothing ordered"
 Case Else
   Caption = "Total: " & Format$(mTotal / 100, "0.00")
End Select
End Sub

Private Sub Form_Load()
	' Start with one item; the quote ' inside "it's" is text, not a comment.
	txtQty.Text = "1"
      Caption = "Order Desk - it's open"
End Sub

VERSION 5.00
Object = "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0"; "MSCOMCTL.OCX"
Begin VB.Form frmMain 
Caption         =   "Inventory"
ClientHeight    =   3090
ClientWidth     =   4680
StartUpPosition =   3  'Windows Default
Begin VB.CommandButton cmdCount 
Caption         =   "&Count"
Height          =   375
Left            =   120
TabIndex        =   0
Top             =   120
Width           =   1215
End
End
Attribute VB_Name = "frmMain"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

Private Sub cmdCount_Click()
Dim item As cStock
Set item = New cStock
item.Quantity = 12
If item.Quantity > 10 Then
MsgBox "Plenty: " & item.Quantity
Else
MsgBox "Order more"
End If
End Sub

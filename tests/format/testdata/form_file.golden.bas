VERSION 4.00
Begin VB.Form frmMain
  Caption         =   "Orders"
  ClientHeight    =   3195
  Begin VB.Frame Frame1
    Caption         =   "Customer"
    Begin VB.CommandButton cmdOK
      Caption         =   "&OK"
      BeginProperty Font
        name            =   "MS Sans Serif"
        size            =   8.25
      EndProperty
    End
  End
End
Attribute VB_Name = "frmMain"
Option Explicit

Private Sub cmdOK_Click ()
  Dim i As Integer  ' counter
  For i = 1 To 10
    If i Mod 2 = 0 Then
      Debug.Print "even: it's "; i
    ElseIf i = 5 Then
      Debug.Print "five"
    Else
      End
    End If
  Next i
End Sub

Private Sub Form_Load ()
  With Me
    .Caption = "Orders" REM the title
  End With
  Select Case Command$
  Case "/q"
    Unload Me
  Case Else
  End Select
End Sub

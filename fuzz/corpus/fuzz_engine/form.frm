VERSION 4.00
Begin VB.Form Form1 
   Caption         =   "It's a form"
   BeginProperty Font 
      name            =   "MS Sans Serif"
   EndProperty
   Begin VB.CommandButton Command1 
      Caption         =   "OK"
   End
End
Attribute VB_Name = "Form1"
Private Sub Command1_Click ()
  End
End Sub

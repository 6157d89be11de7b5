Sub A ()
  If x Then
  End Sub
End If
Next
Sub B ()
  For i = 1 To 3
    x = i

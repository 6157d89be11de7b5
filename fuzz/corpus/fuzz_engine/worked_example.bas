Sub Main ()
If x > 0 Then ' positive
y = 1
Else
100 y = 2

End If
End Sub

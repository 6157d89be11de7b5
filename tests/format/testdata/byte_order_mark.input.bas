   Sub Main()
If x Then
y = 1
End If
End Sub

Sub A()
  If x Then
    y = 1
  Else: z = 2
  End If
  For i = 1 To 3
    For j = 1 To 3
      k = i * j
  Next j, i
  For i = 1 To 3
    For j = 1 To 3
      k = i * j
    Next j: Next i
  Do _
  While k < 10: k = k + 1: Loop
  k = 1 + _
  2
End Sub
Private Function Foo(): Foo = 42: End Function
Public Enum E: X = 1: End Enum
Sub B()
  x = 1: End Sub

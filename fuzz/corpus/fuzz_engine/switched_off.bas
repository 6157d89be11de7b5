Sub A()
' linewright: off
  x  =  1  
Rem LineWright: ON
If x Then
End Sub

' header comment
' indented comment
Sub A ()
   x = 1    ' one
   xy = 1   ' eight before
   xyz = 12 '
   a = b    ' many blanks
   ' comment at level 1
   REM old style
End Sub

x = TOTALREM + 1
 REMARKS(1) = 0
x = 1: REM note
x = 1:REM
Rem mixed case
s = "it's" ' it's a comment
If c = 34 Then ' a "
	If	x Then
End If
REM	

Rem  checks a form's keys
Sub A()
x = 1:rem	it's set
If a Then rEm why
Remark = LoRem: x.Remove 1 ' it's
s = "Rem it's"
End If
REM' old
End Sub

Attribute VB_Name = "modMain"
Option Explicit

Public Function Total(ByVal a As Long, _
ByVal b As Long) As Long
Select Case a
Case Is < 0
Total = b
Case Else
Total = a + b ' both
End Select
End Function

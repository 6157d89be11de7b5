Public SubTotal As Integer
Public Const TYPE_A = 1
Private Static Sub S ()
Private Declare Function F Lib "k" () As Long
DEF FNA(X) = X * 2
DEF SEG
DEF FNB(X)
END DEF
Select Case x
Case 1
Case Else
End Select
100 FOR I = 1 TO 10
100 NEXT
110 NEXT I
NextLoopWend#If A Then#Else#End IfIf a _ThenEnd If
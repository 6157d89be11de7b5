Attribute VB_Name = "Totals"
Public SubTotal As Integer
Public Const TYPE_A = 1
Private mTypeName As String
Private Const MSG As String = "bad record type"
Private Declare Function GetTickCount Lib "kernel32" () As Long
Public Type OrderRec
Qty As Integer
Price As Currency
End Type
Private Static Function Sum (a As Integer) As Long
X = TOTALREM + 1
 REMARKS(1) = 0
If c = 34 Then ' a "
Sum = X
End If
s = "it's ' not a comment"
Sum = Sum + 1: REM count it
Sum = Sum + 2: Rem mixed case is a comment too
End Function

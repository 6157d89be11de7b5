Attribute VB_Name = "Styles"
Option Explicit
#Const DEBUGGING = 1

Public Function Describe(ByVal kind As Long, _
ByVal name As String) As String
Dim text As String      ' the answer
Select Case kind
Case 1
text = "one" ' a single
Case 2, 3
If name = "" Then
text = "a few"
Else
text = name & _
" and " & _
"more"
End If
Case Else
Select Case name
Case "x"
text = "unknown"
End Select
End Select
#If DEBUGGING Then
Debug.Print text                  ' traced
#Else
text = text
#End If
Describe = text
End Function

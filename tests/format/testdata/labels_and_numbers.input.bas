Attribute VB_Name = "Numbers"
Option Explicit

Public Function Parse(ByVal s As String) As Long
On Error GoTo ErrHandler
Dim nx As Integer, ny As Integer
10 For nx = 1 To 3
20 For ny = 1 To 3
30 Parse = Parse + nx * ny
  40 Next
50 Next nx
Retry: If Len(s) = 0 Then
        s = "0"
        GoTo Retry
End If
For nx = 1 To 2
If nx = 2 Then GoTo L5
Parse = Parse + 1
L5: Next nx
6000 While Parse > 100
6005 Parse = Parse - 100
6010 Wend
Do While Parse > 50
Parse = Parse \ 2
70 Loop
If Parse > 10 Then
Parse = 10
80 Else
Parse = Parse + 1
90 End If
Done:
Exit Function
ErrHandler:
Parse = -1
Resume Done
End Function

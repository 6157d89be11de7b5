Attribute VB_Name = "Continued"
Option Explicit

Public Sub Check(ByVal a As Long, ByVal b As Long)
If a > 0 Then _
MsgBox "positive"
If a > 0 And _
   b > 0 Then Debug.Print "both"
If a = 0 Then Debug.Print "zero: " & _
      "a" & _
      "b"
If a < 0 _
Then a = -a
If a > b Then _
a = b _
Else b = a
If a > 10 And _
   b > 10 Then
Debug.Print "block If, continued condition"
End If
If a = b _
Then
Debug.Print "block If, Then alone"
End If
If InStr(s, "Then x") > 0 _
Or a = 1 Then
Debug.Print "Then inside a string"
End If
Call Report(a, _
            b)
End Sub

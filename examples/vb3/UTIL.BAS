Option Explicit

Global Total As Long

Function Clamp (ByVal n As Long, ByVal lo As Long, ByVal hi As Long) As Long
	If n < lo Then
	Clamp = lo
	ElseIf n > hi Then
	Clamp = hi
	Else
	Clamp = n
	End If
End Function

Sub AddToTotal (ByVal n As Long)
	Total = Clamp(Total + n, 0, 999999)
10  If Total = 999999 Then MsgBox "Total is full", 48, "Tally"
End Sub

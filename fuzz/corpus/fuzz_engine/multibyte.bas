Attribute VB_Name = "Nihongo"
Option Explicit
' Shift-JIS: •\¦‚·‚éƒ\ƒtƒg (•\ and ƒ\ end in 0x5C, ƒ| in 0x7C)
Public Sub •\¦(ByVal s As String)
Dim ƒ|[ƒg”Ô† As Long
If s = "•\¦‚·‚éƒ\ƒtƒg" Then ' ƒ\ƒtƒg‚Ì•\¦
	MsgBox "ƒ|[ƒg”Ô†: " & ƒ|[ƒg”Ô†    ' ƒ|[ƒg
End If
ƒGƒ‰[ˆ—:
Äs: If Len(s) = 0 Then
s = "”\—Í"  REM ”\—Í
End If
End Sub
' GBK: ËûËµ£º¡°ÄãºÃ¡¯¡± (curly quotes are no quotes)
Public Function ×¢ÊÍ() As String
×¢ÊÍ = "ËûËµ£º¡°ÄãºÃ¡¯¡±" ' ×¢ÊÍ£º¡®µ¥ÒıºÅ¡¯
  s = "\"   ' \ ends in 0x5C
End Function
' Big5: ³\¥\»\ (each ends in 0x5C)
Public Sub ³\¥\»\()
For i = 1 To 3: s = s & "³\¥\»\": Next ' µù¸Ñ
With Me: .Caption = "³\¥\»\": End With
End Sub
' UTF-8: æ—¥æœ¬èª
Sub Utf8()
s = "æ—¥æœ¬èªâ€™s" ' itâ€™s
End Sub

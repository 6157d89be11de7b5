Attribute VB_Name = "Statements"
Option Explicit
' Colons in comments and strings split nothing: End Sub
Private Const SEP As String = "x: End If" ' a comment: End Sub

Private Function Answer(): Answer = 42: End Function
Private Sub Check(): Debug.Assert Answer = 42: End Sub
Public Enum EColor: ecRed = 1: ecBlue = 2: End Enum
Public Type TPoint: X As Integer: Y As Integer: End Type
Sub Touch: End Sub

Public Sub Layouts(ByVal x As Long)
  Dim i As Long, j As Long, k As Long
  If x > 0 Then
    k = 1
  Else:
    k = 2
  End If
  If x > 1 Then
    k = 3
  Else: MsgBox "No: really"            ' Else with a statement: z
  End If
  If x Then k = 1: k = 2
  If x Then _
    k = 1: k = 2
  For i = 1 To 3
    For j = 1 To 3
      k = i * j
  Next j, i
  For i = 1 To 3
    For j = 1 To 3
      k = i * j
    Next j: Next i
  For i = 1 To 3: For j = 1 To 3: k = k + 1: Next j, i
  Do _
  While k < 10: k = k + 1: Loop
  Do
    k = k - 1
  Loop _
  While k > 0
  k = 1 + _
  2
  k = Len("End Sub: x") _
  + 100
  Select Case x
  Case 1: k = 1
  Case 2: k = 2: Exit Sub
  Case Else: k = 0                     ' others
  End Select
  Select Case x: Case 1: k = 1: End Select
  Retry: k = k + 1
  Done:
  If k < 3 Then GoTo Retry
  #If DEBUGGING Then
    Debug.Print "k: "; k: If k Then
  #Else
    k = k: If k > 1 Then
  #End If
    k = 0
  End If
  MsgBox Prompt:="x", Title:="End Sub"
  k = 0: End Sub

Sub B()
  x = 1: End Sub

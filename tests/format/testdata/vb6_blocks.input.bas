VERSION 1.0 CLASS
BEGIN
  MultiUse = -1  'True
END
Attribute VB_Name = "CItems"
Option Explicit

Public Enum ItemKind
    ikNone = 0
	ikFile = 1  ' a file
  ikFolder
End Enum
Private Enum State
Idle
Busy
    End Enum

Private Type ItemRec
  Name As String * 32
  Type As Long
  Sub As Integer
  Property As String
  Next As Long
#If Win64 Then
  Handle As LongPtr
#Else
  Handle As Long
#End If
End Type

Private mItems() As ItemRec
Private mCount As Long
Public EnumCount As Long

Friend Property Get Count() As Long
Count = mCount
End Property

Friend Static Sub Tick()
    Dim n As Long
    n = n + 1
End Sub

Friend Function Item(ByVal i As Long) As ItemRec
If i < 1 Or i > mCount Then Err.Raise 9
Item = mItems(i)
End Function

Public Sub Clear()
Dim i As Long
For i = 1 To mCount: mItems(i).Name = "": Next
With mItems(1): .Name = "first: End With": .Type = ikFile: End With
Do: DoEvents: Loop Until mCount = 0
While mCount > 0: mCount = mCount - 1: Wend
For i = 1 To 2: For n = 1 To 2: Tick: Next n, i
mCount = 0
End Sub

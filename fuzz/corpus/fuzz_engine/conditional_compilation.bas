Attribute VB_Name = "Platform"
Option Explicit

#If Win32 Then
Private Declare Function GetTickCount Lib "kernel32" () As Long
#Else
Private Declare Function GetTickCount Lib "user" () As Long
#End If

#If Win32 Then
Public Function Ticks() As Long
#Else
Public Function Ticks() As Integer
#End If
Ticks = GetTickCount()
End Function

Public Sub Pick(ByVal n As Long)
#If VBA7 Then
If n > 0 Then
#ElseIf Win32 Then
If n >= 0 Then
#Else
If n <> 0 Then
#End If
Debug.Print n
End If
Select Case n
#If Win32 Then
Case 1
Debug.Print "one"
#Else
Case 1, 2
Debug.Print "one or two"
#End If
Case Else
Debug.Print "other"
End Select
#If DEBUG Then
#If Win32 Then
Debug.Print "debug 32"
#Else
Debug.Print "debug 16"
#End If
#End If
End Sub

Attribute VB_Name = "Report"
Option Explicit

' Prints the orders to the debug window.
' This module is deliberately unbalanced: ShowOrders lacks an End If.

Public Sub ShowOrders()
Dim i As Integer
  For i = 1 To OrderCount
	If Orders(i).Quantity > 0 Then
	  Debug.Print Orders(i).Item; Tab(25); Orders(i).Quantity
  Next i
End Sub

Public Function Percent(ByVal part As Long, ByVal whole As Long) As Integer
	If whole = 0 Then
		Percent = 0
	Else
		Percent = CInt(part * 100 \ whole)
	End If
End Function

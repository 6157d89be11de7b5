Attribute VB_Name = "Orders"
Option Explicit

' Order lines and their prices.
Type OrderLine
Item As String * 20
	Quantity As Integer
  Price As Long   ' cents
End Type

Public Orders(1 To 50) As OrderLine
Public OrderCount As Integer
Private Declare Function GetTickCount Lib "kernel32" () As Long

Public Function UnitPrice(ByVal index As Integer) As Long
	If index < 1 Or index > OrderCount Then
	UnitPrice = 0
	Exit Function
	End If
UnitPrice = Orders(index).Price
End Function

Public Sub AddOrder(ByVal item As String, ByVal qty As Integer, ByVal price As Long)
      If OrderCount >= 50 Then Exit Sub
  OrderCount = OrderCount + 1
  With Orders(OrderCount)
  .Item = item
  .Quantity = qty
  .Price = price
  End With
End Sub

Function OrderTotal() As Long
Dim i As Integer, total As Long
		i = 1
		Do While i <= OrderCount
total = total + Orders(i).Quantity * Orders(i).Price
i = i + 1
		Loop
	OrderTotal = total
End Function

VERSION 5.00
Begin VB.UserControl ctlGrid 
ClientHeight    =   3600
ClientLeft      =   0
ClientTop       =   0
ClientWidth     =   4800
PropertyPages   =   "ctlGrid.ctx":0000
ScaleHeight     =   3600
ScaleWidth      =   4800
Begin VB.PictureBox picCells 
Height          =   3135
Left            =   120
ScaleHeight     =   3075
ScaleWidth      =   4515
TabIndex        =   0
Top             =   120
Width           =   4575
Begin VB.Label lblTitle 
Caption         =   "Grid"
BeginProperty Font 
Name            =   "MS Sans Serif"
Size            =   8.25
Charset         =   0
Weight          =   700
Underline       =   0   'False
Italic          =   0   'False
Strikethrough   =   0   'False
EndProperty
Height          =   255
Left            =   60
TabIndex        =   1
Top             =   60
Width           =   1335
End
End
End
Attribute VB_Name = "ctlGrid"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = True
Attribute VB_PredeclaredId = False
Attribute VB_Exposed = True
Option Explicit

Private mRows As Integer

Public Property Get Rows() As Integer
Rows = mRows
End Property

Public Property Let Rows(ByVal value As Integer)
mRows = value
PropertyChanged "Rows"
End Property

Private Sub UserControl_ReadProperties(PropBag As PropertyBag)
With PropBag
mRows = .ReadProperty("Rows", 10)
End With
End Sub

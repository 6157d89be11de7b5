	  	
   
	' tabbed comment
ErrHandler:
With x
.a = 1
End With
Do While a
Loop Until b
While c
Wend

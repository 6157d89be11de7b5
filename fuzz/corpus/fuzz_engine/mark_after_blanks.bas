                                                                          ï»¿	  	x1:rem	it'
	'
.a = 1
End With
DoeW ih laøLoop Until b
While c
Wend

DEF SEG = 0
DEF SEG
DEF FNA(X) = X * 2
DEF FNB(X)
    FNB = X + 1
END DEF
Sub Loops ()
10 FOR I = 1 TO 10
        WHILE J < I
30 J = J + 1
        WEND
50 NEXT I
    ErrHandler:
    #If Win32 Then
        Const K = 32
    #Else
        Const K = 16
    #End If
    Do
        If a And _
            b Then
            x = 1
        End If
    Loop Until x
End Sub

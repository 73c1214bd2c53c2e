; Scorpion 2 sender, 16 KB ending at $FFFF. It resets the dot-matrix board
; (a 0 written to $2900), sends it the 189 bytes of one frame through the
; display port at $2800, feeding the watchdog as it goes, then waits until
; the board's Status bit 0 is set, which the main board sees as bit 6 of
; $2000 going clear, and marks that in DONE.
DONE    EQU     $0200

        ORG     $C000
START   LDS     #$1F00
        CLR     DONE
        CLR     $2900           ; dot-matrix board reset
        LDA     #$01
        STA     $2900
        LDX     #FRAME
SEND    LDA     ,X+
        STA     $2800
        STA     $8000           ; feed the watchdog
        CMPX    #FRAME+189
        BNE     SEND
WAIT    STA     $8000
        LDA     $2000
        ANDA    #$40
        BNE     WAIT
        INC     DONE
HANG    STA     $8000
        BRA     HANG

; A border round the 21 x 65 dots. Column 64 is bit 7 of a row's ninth
; byte; its other bits are set too and must not show.
FRAME   FCB     $FF,$FF,$FF,$FF,$FF,$FF,$FF,$FF,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $80,$00,$00,$00,$00,$00,$00,$00,$FF
        FCB     $FF,$FF,$FF,$FF,$FF,$FF,$FF,$FF,$FF

        ORG     $FFF6
        FDB     START
        FDB     START
        FDB     START
        FDB     START
        FDB     START

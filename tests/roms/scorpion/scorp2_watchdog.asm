; Scorpion 2 watchdog program, 16 KB ending at $FFFF: it counts its starts
; in RAM (which a board reset keeps), feeds the watchdog once on each of
; its first three starts, then stops feeding it: the board resets three
; times and then runs on.
BOOTS   EQU     $0200

        ORG     $C000
START   LDS     #$1F00
        INC     BOOTS
        LDA     BOOTS
        CMPA    #4
        BHS     HANG
        STA     $8000           ; the watchdog is fed once
HANG    BRA     HANG

        ORG     $FFFE
        FDB     START

; Bank-switching program, bank 1 of a 128 KB set (mpu4_bank0.asm is bank 0,
; the same code with another marker). It stores the marker of the bank it
; starts in, selects bank 1 through the two bank latches, and stores the
; marker it then sees, so RAM $0100/$0101 show both banks.

        ORG     $8000
MARKER  FCB     $B1

        ORG     $C000
START   LDS     #$07F0
        LDA     MARKER
        STA     $0100
        LDA     #$03
        STA     $0870           ; BS1 = 3: banks 0-3
        LDA     #$01
        STA     $0850           ; BS0 = 1: bank 1 from the next fetch on
        LDA     MARKER
        STA     $0101
DONE    BRA     DONE

        ORG     $FFFE
        FDB     START

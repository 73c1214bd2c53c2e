; M1 test program, bank 1 of a 128 KB set (m1_test.asm is bank 0): the
; marker the bank test reads at $8000 with SRSEL set, and nothing else the
; board can see, since E000-FFFF always shows bank 0.

        ORG     $8000
MARKER  FCB     $B1

        ORG     $FFFF
        FCB     $00

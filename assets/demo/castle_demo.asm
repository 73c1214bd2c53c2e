; The Orvex Castle demo program for the HD6303Y, assembled with crasm. The
; Castle Rev 1E board is emulated in part: its map reaches no lamp, reel or
; display hardware, so the program works only with what the processor has
; itself. It counts passes of its main loop in external RAM, walks a bit
; through the Port1 cell and flips a byte of internal RAM with the 6303's
; EIM instruction; the hardware window shows all of it moving.

        cpu     6803

PORT1   = $02
FLIP    = $40
PASSES  = $4000

        * = $8000

reset   lds     #$47FF
        ldd     #0
        std     PASSES
        ldaa    #$01
        staa    PORT1

main    ldx     #250
spin    dex
        bne     spin
        ldd     PASSES
        addd    #1
        std     PASSES
        ldaa    PORT1
        rola
        bcc     keep
        ldaa    #$01
keep    staa    PORT1
        db      $75,$FF,FLIP    ; EIM #$FF,FLIP
        bra     main

        * = $FFF8
        dw      reset, reset, reset, reset

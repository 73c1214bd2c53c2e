; A Castle Rev 1E test program for the HD6303Y. It checks the board's map
; (internal RAM, external RAM, the on-chip register file's stored and
; write-only cells, the empty ranges), then counts frames of work forever:
; each pass of the main loop adds to a 16-bit counter in external RAM,
; rotates a bit through the Port1 cell and bumps a byte in internal RAM with
; the 6303's own bit instructions. RESULT holds $55 once the checks passed,
; or $EE with CHECKNO naming the failed check.

        cpu     6803

P1DDR   = $00
PORT1   = $02
TCSR1   = $08
RESULT  = $40
CHECKNO = $41
FLIP    = $42
COUNT   = $4000
SPAN    = $4002

failne  macro
        beq     .same
        jmp     broken
.same   nop
        endm

        * = $8000

reset   lds     #$47FF
        clr     RESULT

        ldab    #1              ; internal and external RAM keep what is written
        stab    CHECKNO
        ldd     #$A55A
        std     $0080
        std     $4700
        ldx     $0080
        cpx     #$A55A
        failne
        ldx     $4700
        cpx     #$A55A
        failne

        ldab    #2              ; a stored register cell reads back
        stab    CHECKNO
        ldaa    #$3C
        staa    TCSR1
        ldaa    TCSR1
        cmpa    #$3C
        failne

        ldab    #3              ; a write-only cell reads 0
        stab    CHECKNO
        ldaa    #$FF
        staa    P1DDR
        ldaa    P1DDR
        failne

        ldab    #4              ; nothing answers at 0140-3FFF or 4800-7FFF
        stab    CHECKNO
        ldaa    #$77
        staa    $2000
        ldaa    $2000
        failne
        ldaa    $5000
        failne

        ldab    #5              ; ROM ignores writes
        stab    CHECKNO
        ldaa    reset
        psha
        clr     reset
        pulb
        cmpb    reset
        failne

        ldaa    #$55
        staa    RESULT
        ldd     #0
        std     COUNT
        ldaa    #$01
        staa    PORT1

main    ldx     #100            ; a span of work between counts
spin    dex
        bne     spin
        ldd     COUNT
        addd    #1
        std     COUNT
        ldaa    PORT1           ; walk a bit through Port1
        rola
        bcc     keep
        ldaa    #$01
keep    staa    PORT1
        db      $75,$FF,FLIP    ; EIM #$FF,FLIP
        db      $7B,$01,FLIP    ; TIM #$01,FLIP
        bra     main

broken  ldaa    #$EE
        staa    RESULT
stop    bra     stop

        * = $FFF8
        dw      reset, reset, reset, reset

; A self-checking HD6303Y program. crasm assembles the 6803 set; the 6303's
; own instructions (XGDX, SLP, AIM, OIM, EIM, TIM) are written as bytes.
; Each check loads its number into CHECKNO, runs instructions and compares
; registers, memory and flags with the values the datasheet gives; a
; mismatch stops at STOP with CHECKNO naming the check, success stores $55
; in RESULT and stops at DONE. Variables and stack sit in the internal RAM,
; so the program runs on the flat bus and on the Castle map alike.

        cpu     6803

RESULT  = $40
CHECKNO = $41
TMP     = $42
WORD    = $44

begin   macro
        ldab    #\1
        stab    CHECKNO
        ldaa    #$10
        tap
        endm

failne  macro
        beq     .same
        jmp     stop
.same   nop
        endm

; Fails unless the flags H, N, Z, V and C are exactly \1 (A is lost).
flags   macro
        tpa
        anda    #$2F
        cmpa    #\1
        failne
        endm

        * = $C000

reset   lds     #$013F
        clr     RESULT

        begin   1               ; ADDD overflow into the sign: N V
        ldd     #$7FFF
        addd    #$0001
        pshb
        psha
        flags   $0A
        pulx
        cpx     #$8000
        failne

        begin   2               ; SUBD borrow: N C
        ldd     #$0000
        subd    #$0001
        pshb
        psha
        flags   $09
        pulx
        cpx     #$FFFF
        failne

        begin   3               ; MUL: C from bit 7 of B
        ldaa    #$10
        ldab    #$08
        mul
        pshb
        psha
        flags   $01
        pulx
        cpx     #$0080
        failne

        begin   4               ; ASLD and LSRD move a bit across A and B
        ldd     #$0180
        asld
        pshb
        psha
        pulx
        cpx     #$0300
        failne
        ldd     #$0100
        lsrd
        pshb
        psha
        pulx
        cpx     #$0080
        failne

        begin   5               ; XGDX
        ldx     #$1234
        ldd     #$ABCD
        db      $18
        cpx     #$ABCD
        failne
        cmpa    #$12
        failne
        cmpb    #$34
        failne

        begin   6               ; ABX, PSHX, PULX
        ldx     #$10FF
        ldab    #$01
        abx
        pshx
        ldx     #0
        pulx
        cpx     #$1100
        failne

        begin   7               ; AIM direct, OIM indexed, EIM direct
        ldaa    #$F3
        staa    TMP
        db      $71,$0F,TMP
        ldaa    TMP
        cmpa    #$03
        failne
        ldx     #TMP
        db      $62,$80,$00
        ldaa    TMP
        cmpa    #$83
        failne
        db      $75,$FF,TMP
        ldaa    TMP
        cmpa    #$7C
        failne

        begin   8               ; TIM sets Z and leaves the byte
        db      $7B,$80,TMP
        flags   $04
        ldaa    TMP
        cmpa    #$7C
        failne

        begin   9               ; BRN never branches
        db      $21,$02
        bra     ok9
        jmp     stop
ok9     nop

        begin   10              ; STD and LDD through memory, high byte first
        ldd     #$1234
        std     WORD
        ldaa    WORD
        cmpa    #$12
        failne
        ldab    WORD+1
        cmpb    #$34
        failne
        ldd     WORD
        cmpa    #$12
        failne

        begin   11              ; CPX keeps C
        ldx     #$0000
        sec
        cpx     #$0001
        flags   $09

        begin   12              ; DAA after BCD addition
        ldaa    #$08
        adda    #$08
        daa
        cmpa    #$16
        failne

        begin   13              ; SWI stacks a condition byte with bits 7, 6 clear
        ldaa    #$FF
        swi
        cmpa    #$00
        failne

        begin   14              ; BSR pushes the return address high byte first
        bsr     sub14
ret14   cmpa    #$77
        failne

        begin   15              ; signed branches: -2 < 1
        ldaa    #$FE
        cmpa    #$01
        bge     stop15
        blt     ok15
stop15  jmp     stop
ok15    nop

        ldaa    #$55
        staa    RESULT
done    bra     done

stop    bra     stop

sub14   tsx
        ldaa    0,x
        cmpa    #ret14>>8
        failne
        ldaa    1,x
        cmpa    #ret14&$FF
        failne
        ldaa    #$77
        rts

swi13   tsx                     ; X points at the stacked condition byte
        ldaa    0,x
        anda    #$C0
        staa    2,x             ; the A that RTI restores
        rti

        * = $FFF8
        dw      reset, swi13, reset, reset

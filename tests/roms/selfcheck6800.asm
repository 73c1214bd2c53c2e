; A self-checking 6800 program. Each check loads its number into CHECKNO,
; runs instructions and compares registers and flags with the values the
; datasheet gives; a mismatch stops at STOP with CHECKNO naming the check,
; success stores $55 in RESULT and stops at DONE.

        cpu     6800

RESULT  = $40
CHECKNO = $41
TMP     = $42
WORD    = $44

; Results are kept on the stack while the flags are checked: PSHA and PULA
; leave the flags alone.

; Starts a check: its number, then the flags with only I set.
begin   macro
        ldab    #\1
        stab    CHECKNO
        ldaa    #$10
        tap
        endm

; Stops at STOP when the last comparison found a difference.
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

reset   lds     #$01FF
        clr     RESULT

        begin   1               ; ADDA overflow into the sign: H N V
        ldaa    #$7F
        adda    #$01
        psha
        flags   $2A
        pula
        cmpa    #$80
        failne

        begin   2               ; ADCA carry out: H Z C
        sec
        ldaa    #$FF
        adca    #$00
        psha
        flags   $25
        pula
        failne

        begin   3               ; SUBA borrow: N C, H untouched
        ldaa    #$00
        suba    #$01
        psha
        flags   $09
        pula
        cmpa    #$FF
        failne

        begin   4               ; SBCA with borrow in: V only
        sec
        ldaa    #$80
        sbca    #$00
        psha
        flags   $02
        pula
        cmpa    #$7F
        failne

        begin   5               ; NEGA of $80: N V C
        ldaa    #$80
        nega
        psha
        flags   $0B
        pula
        cmpa    #$80
        failne

        begin   6               ; DAA after 9 + 1
        ldaa    #$09
        adda    #$01
        daa
        psha
        flags   $00
        pula
        cmpa    #$10
        failne

        begin   7               ; RORA through carry: N V
        sec
        ldaa    #$00
        rora
        psha
        flags   $0A
        pula
        cmpa    #$80
        failne

        begin   8               ; LSRA to zero: Z V C
        ldaa    #$01
        lsra
        flags   $07

        begin   9               ; ASLA of $80: Z V C
        ldaa    #$80
        asla
        flags   $07

        begin   10              ; INCA $7F sets V and N, keeps C
        sec
        ldaa    #$7F
        inca
        flags   $0B

        begin   11              ; CPX $8000 - $0001 sets V only
        ldx     #$8000
        cpx     #$0001
        flags   $02

        begin   12              ; memory forms: INC, DEC, COM, CLR, TST
        ldaa    #$41
        staa    TMP
        inc     TMP
        inc     TMP
        dec     TMP
        ldaa    TMP
        cmpa    #$42
        failne
        com     TMP
        ldaa    TMP
        cmpa    #$BD
        failne
        clr     TMP
        tst     TMP
        flags   $04

        begin   13              ; indexed and extended loads, 16-bit store
        ldx     #table
        ldaa    2,x
        cmpa    #$33
        failne
        ldab    table+3
        cmpb    #$44
        failne
        ldx     #$BEEF
        stx     WORD
        ldaa    WORD
        cmpa    #$BE
        failne
        ldaa    WORD+1
        cmpa    #$EF
        failne

        begin   14              ; a counted loop with DEX and BNE
        clra
        ldx     #300
loop14  inca
        dex
        bne     loop14
        cmpa    #300-256
        failne

        begin   15              ; BSR stacks the return address, RTS returns
        ldaa    #0
        bsr     sub15
ret15   cmpa    #$77
        failne

        begin   16              ; SWI stacks a condition byte with bits 7, 6 set
        ldaa    #0
        swi
        cmpa    #$C0
        failne

        begin   17              ; PSHA, PSHB, PULA, PULB and the stack pointer
        ldaa    #$12
        ldab    #$34
        psha
        pshb
        pula
        pulb
        cmpa    #$34
        failne
        cmpb    #$12
        failne
        tsx
        cpx     #$0200
        failne

        begin   18              ; signed branches: -2 < 1
        ldaa    #$FE
        cmpa    #$01
        bge     stop18
        blt     ok18
stop18  jmp     stop
ok18    nop

        ldaa    #$55
        staa    RESULT
done    bra     done

stop    bra     stop

sub15   tsx
        ldaa    0,x
        cmpa    #ret15>>8
        failne
        ldaa    1,x
        cmpa    #ret15&$FF
        failne
        ldaa    #$77
        rts

swi16   tsx                     ; X points at the stacked condition byte
        ldaa    0,x
        anda    #$C0
        staa    2,x             ; the A that RTI restores
        rti

table   db      $11,$22,$33,$44

        * = $FFF8
        dw      reset, swi16, reset, reset

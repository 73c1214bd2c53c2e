; The Orvex System 83 demo game, assembled with crasm and scrambled as the
; board's ROM sockets are wired. A coin gives a credit; START with credit
; takes one and runs a lamp chase along the eight lamps of column 1, a step
; every 70 ms, which ends on a win when it stops on an even lamp: the first
; game and every third after it win, and a win pays a coin. The display
; says what to do; a coin beeps on the sound chip and a lower tone sounds
; while the chase runs.
;
; Lamps (column x 8 + bit): 0 START, 1 CREDIT, 2 WIN, 8-15 the chase.
; Switches: 16 START ("IC23-7 Collect"); coins: switches 0 and 8-11.
; Meters: 0 counts the coins, 1 the games, 2 the coins paid. Payout: output
; 0 of output latch 0.
; Every output goes through the data latch: store the byte at DLATCH, then
; touch the strobe.

        cpu     6800

ALPHA   = $0800
PSGDATA = $0B01
PSGREG  = $0B03
DLATCH  = $0B80
LAMPS0  = $2C00         ; output latch 4: lamps 0-7
LAMPS1  = $3000         ; output latch 5: lamps 8-15
METERS  = $2800         ; output latch 3: meters 0-7
PAYOUT  = $1C00         ; output latch 0: payout outputs 0-7
STARTSW = $1007
COINA   = $1807
COINB   = $1403         ; 1403-1406: switches 11, 10, 9, 8

TICKS   = $0010         ; NMIs since the last chase step
CHASE   = $0011         ; the lit chase lamp, 0-7
CREDIT  = $0012
RUN     = $0013         ; chase steps left
PREVC   = $0014
PREVS   = $0015
BEEP    = $0016         ; chase steps the coin beep has left
MSTEPS  = $0017         ; chase steps the meter pulses have left
DUE     = $0018         ; games until the next win, 0 for this one

        * = $8000

reset   lds     #$07FF
        ldx     #TICKS
.clr    clr     0,x
        inx
        cpx     #$0020
        bne     .clr
        ldx     #insert
        jsr     text
        ldaa    #$01            ; START lamp on
        jsr     lamp0
        ldaa    #$01            ; chase lamp 0 on
        jsr     lamp1
        ldx     #psgoff
        jsr     psg

main    jsr     coins
        cmpa    PREVC
        beq     .start
        staa    PREVC
        tsta
        beq     .start
        inc     CREDIT
        ldaa    #$03            ; CREDIT lamp on
        jsr     lamp0
        ldaa    #$01            ; the coins-in meter on
        jsr     meter
        ldx     #psgon
        jsr     psg
        ldaa    #3
        staa    BEEP
.start  ldaa    STARTSW         ; held or pressed, START plays a credit
        anda    #$80
        beq     .tick
        ldaa    CREDIT
        beq     .tick
        ldaa    RUN
        bne     .tick
        dec     CREDIT
        bne     .go
        ldaa    #$02            ; CREDIT lamp off
        jsr     lamp0
.go     ldaa    #$04            ; WIN lamp off
        jsr     lamp0
        ldx     #play
        jsr     text
        ldx     #psgspin
        jsr     psg
        ldaa    #$03            ; the games meter on
        jsr     meter
        clr     BEEP
        clrb                    ; a win ends on an even lamp: 21 steps from
        tst     DUE             ; an odd one, 22 from an even one; a loss
        bne     .steps          ; the other way round
        ldab    #3
        stab    DUE
        ldab    #1
.steps  addb    CHASE
        andb    #1
        addb    #21
        stab    RUN
        dec     DUE
.tick   ldaa    TICKS
        cmpa    #7
        bcc     .step
        jmp     main
.step   clr     TICKS
        ldaa    MSTEPS          ; the meter pulses end after two steps
        beq     .beep
        dec     MSTEPS
        bne     .beep
        ldaa    #$00
        jsr     meter
        ldaa    #$02
        jsr     meter
        ldaa    #$04
        jsr     meter
        ldaa    #$00            ; the payout output off
        staa    DLATCH
        staa    PAYOUT
        clr     MSTEPS
.beep        ldaa    BEEP
        beq     .chase
        dec     BEEP
        bne     .chase
        ldx     #psgoff
        jsr     psg
        bra     .chase
.back   jmp     main
.chase  ldaa    RUN
        beq     .back
        ldaa    CHASE           ; the lit lamp off: code 2 x bit
        asla
        jsr     lamp1
        ldaa    CHASE
        inca
        anda    #7
        staa    CHASE
        asla                    ; the next on: code 2 x bit + 1
        inca
        jsr     lamp1
        dec     RUN
        bne     .back
        ldx     #psgoff
        jsr     psg
        ldx     #insert
        jsr     text
        ldaa    CHASE
        anda    #1
        bne     .back
        ldaa    #$05            ; WIN lamp on
        jsr     lamp0
        ldaa    #$01            ; a coin paid from output 0
        staa    DLATCH
        staa    PAYOUT
        ldaa    #$05            ; and counted on the coins-paid meter
        jsr     meter
        jmp     main

; A = 80 while any coin switch is closed.
coins   ldaa    COINA
        oraa    COINB
        oraa    COINB+1
        oraa    COINB+2
        oraa    COINB+3
        anda    #$80
        rts

lamp0   staa    DLATCH
        staa    LAMPS0
        rts
lamp1   staa    DLATCH
        staa    LAMPS1
        rts
; A meter on or off, coded as the lamps are: 2 x meter + 1 on, + 0 off; the
; pulse lasts two chase steps (about 140 ms).
meter   staa    DLATCH
        staa    METERS
        ldaa    #2
        staa    MSTEPS
        rts

; The text at X, 16 characters from position 0.
text    ldaa    #$80
        staa    DLATCH
        staa    ALPHA
.next   ldaa    0,x
        beq     .done
        staa    DLATCH
        staa    ALPHA
        inx
        bra     .next
.done   rts

; Register and value pairs at X, ended by FF.
psg     ldaa    0,x
        cmpa    #$FF
        beq     .end
        staa    PSGREG
        ldaa    1,x
        staa    PSGDATA
        inx
        inx
        bra     psg
.end    rts

nmi     inc     TICKS
irq     rti

insert  db      ' ', 'I', 'N', 'S', 'E', 'R', 'T', ' ', 'C', 'O', 'I', 'N', ' ', ' ', ' ', ' ', 0
play    db      ' ', ' ', 'G', 'O', 'O', 'D', ' ', 'L', 'U', 'C', 'K', ' ', ' ', ' ', ' ', ' ', 0
psgon   db      0, $60, 1, 0, 7, $3E, 8, $0F, $FF
psgoff  db      8, 0, 7, $3F, $FF
; Channel A while the chase runs: 1 MHz / (16 x 144) = 434 Hz.
psgspin db      0, 144, 1, 0, 7, $3E, 8, $0F, $FF

        * = $FFF8
        dw      irq, irq, nmi, reset

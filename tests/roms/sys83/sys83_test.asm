; A System 83 test program. It writes "AB" to the alphanumeric display and
; lights lamps 0 and 1 through the data latch, sets the sound chip's tone A
; playing, starts the PTM's timer 1 interrupting every 1000 cycles, then
; waits; the board's NMI (every 10,000 cycles) counts in NMIS and the timer's
; IRQ in IRQS.
; The image fills 8000-FFFF and is scrambled at build time, so it boots only
; through the board's descrambler.

        cpu     6800

ALPHA   = $0800         ; plug K latch 0: the display takes the data latch
PSGDATA = $0B01
PSGREG  = $0B03
DLATCH  = $0B80
LAMPS0  = $2C00         ; output latch 4: lamp column 0

PTMCR13 = $0AC0
PTMCR2  = $0AC1
PTMSTAT = $0AC1
PTMT1H  = $0AC2
PTMT1L  = $0AC3

NMIS    = $0010         ; NMIs taken, 16 bits
IRQS    = $0012         ; timer IRQs taken, 16 bits

        * = $8000

reset   lds     #$07FF
        clr     NMIS
        clr     NMIS+1
        clr     IRQS
        clr     IRQS+1
; the display: cursor to 0, then 'A' and 'B'
        ldx     #text
.char   ldaa    0,x
        beq     .lamps
        staa    DLATCH
        staa    ALPHA
        inx
        bra     .char
; lamps 0 and 1: latch codes 1 (bit 0 set) and 3 (bit 1 set)
.lamps  ldaa    #$01
        staa    DLATCH
        staa    LAMPS0
        ldaa    #$03
        staa    DLATCH
        staa    LAMPS0
; tone A at period $40, full volume, the other channels and noise off
        ldx     #psg
.psg    ldaa    0,x
        cmpa    #$FF
        beq     .wait
        staa    PSGREG
        ldaa    1,x
        staa    PSGDATA
        inx
        inx
        bra     .psg
; PTM timer 1: continuous, internal clock, interrupt every 1000 cycles
.wait   ldaa    #$01
        staa    PTMCR2          ; register 0 now writes control register 1
        ldaa    #$03
        staa    PTMT1H
        ldaa    #$E7
        staa    PTMT1L
        ldaa    #$42
        staa    PTMCR13
        cli
.idle   bra     .idle

nmi     inc     NMIS+1
        bne     .out
        inc     NMIS
.out    rti

; Timer 1's interrupt: reading the status, then the counter, clears it.
irq     ldaa    PTMSTAT
        ldaa    PTMT1H
        inc     IRQS+1
        bne     .done
        inc     IRQS
.done   rti

text    db      $80, $01, $02, 0
psg     db      0, $40, 1, 0, 7, $3E, 8, $0F, $FF

        * = $FFF8
        dw      irq, irq, nmi, reset

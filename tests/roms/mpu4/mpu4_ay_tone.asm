; MPU4 program for the AY-3-8910 add-on: it plays a steady 440 Hz tone on
; channel A and reads register 0 back through the AY's read cycle.
;   - the AY's bus is port A of the PIA at $0D00; CA2 high with CB2 high
;     latches a register number, CA2 low with CB2 high presents data, which
;     the board writes while CB2 stays high and CB2 of the PIA at $0C00 is low
;   - the read cycle (CB2 of $0C00 high, CA2 of $0D00 high, CB2 low) gives
;     the latched register's value at $0D02
RESULT  EQU     $0100           ; register 0 as read back
DONE    EQU     $0101           ; 1 once the tone is set up

        ORG     $C000
START   LDS     #$07F0
        LDA     #$34
        STA     $0C03           ; CB2 of $0C00 low: no read cycle
        CLR     $0D01           ; DDRA of $0D00 selected
        LDA     #$FF
        STA     $0D00           ; port A drives the AY's bus
        LDA     #$34
        STA     $0D03           ; CB2 low, port B data register
        LDD     #$073E          ; mixer: tone A only
        BSR     AYWRITE
        LDD     #$080F          ; channel A at full amplitude
        BSR     AYWRITE
        LDD     #$0100          ; coarse period 0
        BSR     AYWRITE
        LDD     #$00F4          ; fine period 244: 1.72 MHz / (16 x 244) = 440.6 Hz
        BSR     AYWRITE
        LDA     #$3C
        STA     $0C03           ; read cycle
        STA     $0D01
        LDA     $0D02
        STA     RESULT
        LDA     #$34
        STA     $0C03
        LDA     #$01
        STA     DONE
LOOP    BRA     LOOP

; A = register number, B = value.
AYWRITE PSHS    A
        LDA     #$3C
        STA     $0D01           ; CA2 high
        STA     $0D03           ; CB2 high
        PULS    A
        STA     $0D00           ; the register number
        LDA     #$34
        STA     $0D01           ; CA2 low: data
        STB     $0D00           ; the value
        NOP
        NOP
        STA     $0D03           ; CB2 low: the write ends
        RTS

        ORG     $FFFE
        FDB     START

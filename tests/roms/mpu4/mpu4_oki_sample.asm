; MPU4 program for the OKI MSM6376 sound card: it starts sample 5 on chip
; channel 1 and polls the chip's BUSY line until the sample has played.
;   - the sound PIA at $0880: port A carries the sample number, port B bit 0
;     is ST and bit 1 CH2; reading port B gives NAR in bit 7, BUSY in bit 6
POLLS   EQU     $0100           ; polls while the sample played (word)
DONE    EQU     $0102           ; 1 once BUSY rose again

        ORG     $C000
START   LDS     #$07F0
        CLR     $0881
        LDA     #$FF
        STA     $0880           ; DDRA: the sample number out
        CLR     $0883
        LDA     #$3F
        STA     $0882           ; DDRB: ST, CH2 and the volume lines out
        LDA     #$04
        STA     $0881
        STA     $0883           ; data registers
        LDA     #$02
        STA     $0882           ; CH2 high, ST low
READY   LDA     $0882
        BITA    #$40
        BEQ     READY           ; wait until the chip is free
        LDA     #$05
        STA     $0880           ; sample 5
        LDA     #$03
        STA     $0882           ; ST rises: channel 1 starts it
        LDA     #$02
        STA     $0882
        LDX     #0
        LDA     $0882
        BITA    #$40
        BNE     FAIL            ; BUSY must fall with the start
POLL    LEAX    1,X
        LDA     $0882
        BITA    #$40
        BEQ     POLL
        STX     POLLS
        LDA     #$01
        STA     DONE
LOOP    BRA     LOOP
FAIL    LDA     #$FF
        STA     DONE
        BRA     LOOP

        ORG     $FFFE
        FDB     START

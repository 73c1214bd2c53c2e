; Triac program: sets the triac port (port B of the PIA at $0F00) to
; outputs, drives triac output 4 (bit 2) and stays there, so that a panel
; shows which cabinet lamp follows that output.

PIA6    EQU     $0F00

        ORG     $C000
START   LDS     #$07F0
        CLR     PIA6+3          ; CRB: DDRB selected
        LDA     #$FF
        STA     PIA6+2          ; port B all outputs
        LDA     #$34
        STA     PIA6+3          ; port B data selected
        LDA     #$04
        STA     PIA6+2          ; triac 4 on
DONE    BRA     DONE

        ORG     $FFFE
        FDB     START

; Dot-matrix board receiver, 16 KB ending at $FFFF. With I clear it takes
; the board's IRQ while the receive ring holds bytes: each entry reads one
; byte at $3000 and writes it to the display at $2800. After 189 bytes it
; sets Status bit 0 for the main board. The timer NMI is acknowledged at
; $3800 and counted in NMICNT.
COUNT   EQU     $0100           ; bytes received (word)
NMICNT  EQU     $0102           ; timer NMIs taken (word)

        ORG     $C000
START   LDS     #$1F00
        LDD     #0
        STD     COUNT
        STD     NMICNT
        ANDCC   #$EF            ; I clear
IDLE    BRA     IDLE

IRQ     LDA     $3000
        STA     $2800
        LDD     COUNT
        ADDD    #1
        STD     COUNT
        CMPD    #189
        BNE     IRQ1
        LDA     #$01
        STA     $2000           ; the frame is in
IRQ1    RTI

NMI     STA     $3800
        LDX     NMICNT
        LEAX    1,X
        STX     NMICNT
        RTI

        ORG     $FFF6
        FDB     START           ; FIRQ (the board raises none)
        FDB     IRQ
        FDB     START           ; SWI
        FDB     NMI
        FDB     START

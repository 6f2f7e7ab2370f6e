; STATE.COM FILE: writes four bytes into FILE: the BIOS's current video mode,
; its number of text columns, FFh if a character is waiting on the standard
; input (else 00h), and that character, which it takes (else 00h).
cpu 8086
org 100h
        mov     ah, 0Fh                 ; get video mode: AL mode, AH columns
        int     10h
        mov     [state], ax
        mov     ah, 0Bh
        int     21h
        mov     [state + 2], al
        cmp     al, 0FFh
        jne     .write
        mov     ah, 08h
        int     21h
        mov     [state + 3], al
.write: mov     dx, state
        mov     cx, 4
        jmp     write_file_and_exit

state   db 0, 0, 0, 0

%include "write_file.inc"

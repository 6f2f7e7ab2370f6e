; FONTDUMP.COM FILE: writes the ROM's 8x8 font for codes 0 to 127, the 1,024
; bytes at F000:FA6E, into FILE, so that the host can draw the frames with the
; same glyphs as the intro in DOSBox.
cpu 8086
org 100h
        mov     ax, 0F000h
        mov     ds, ax
        mov     dx, 0FA6Eh
        mov     cx, 1024
        jmp     write_file_and_exit

%include "write_file.inc"

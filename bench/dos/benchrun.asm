; BENCHRUN.COM RESULT PROGRAM: runs PROGRAM, the intro's DOS build, as it is,
; and records when each of its frames ends by the machine's own timer; then
; writes RESULT.
;
; The intro polls the keyboard once a frame through INT 21h function 0Bh, in
; real mode, through the vector table at 0. While PROGRAM runs, this program
; holds that vector: each poll goes on to DOS as before, and after a few
; frames each one also reads the timer's two free-running counters. Once the
; BIOS tick count has moved on by MEASURE_TICKS (or the record is full), the
; poll reports a key, function 08h gives one at once, and the intro ends as it
; does at a key press. The frames run unchanged: the recording is a few
; instructions per poll.
;
; Why two counters: the intro's frames run with interrupts off, so where a
; frame takes longer than a BIOS tick (55 ms), ticks are lost and the BIOS
; count is no clock. The counters run on whatever the processor does, but
; each wraps within 55 ms: channel 0, the BIOS's (mode 3, count 65536), every
; 32,768 clocks of 1.193182 MHz, and channel 2, set here to mode 2 with
; COUNT2, every COUNT2 clocks. Together they tell a frame's length to the
; clock up to 64 x 32,768 clocks, 1.76 s (scripts/dos-bench.sh works it out):
; of the lengths below that with the same reading on channel 0, COUNT2 gives
; any two readings on channel 2 at least 992 clocks apart. The speaker stays
; off.
;
; RESULT, little-endian words: the number of polls recorded, COUNT2, then for
; each poll the two counters as read, channel 0 then channel 2.
; Ends with exit code 1, writing nothing, if PROGRAM could not be run or
; ended before the measurement did.
cpu 386
org 100h

WARMUP_POLLS  equ 3     ; two frames first: an emulator's code cache fills in them
MEASURE_TICKS equ 91    ; five seconds or more
MAX_POLLS     equ 8000
COUNT2        equ 64543

BIOS_DATA   equ 40h
TICK_COUNT  equ 6Ch     ; its low word is enough for a difference of minutes

PIT_COUNTER0 equ 40h
PIT_COUNTER2 equ 42h
PIT_CONTROL  equ 43h
PORT_B       equ 61h    ; bit 0: channel 2's gate; bit 1: the speaker

WARMING   equ 0
MEASURING equ 1
DONE      equ 2

start:
        ; The command tail: RESULT ends at the first blank, which becomes a
        ; CR for write_file_and_exit; PROGRAM, the rest, becomes an ASCIIZ name.
        mov     si, 81h
.blank: lodsb
        cmp     al, ' '
        je      .blank
.result:
        cmp     al, 13
        je      fail
        lodsb
        cmp     al, ' '
        jne     .result
        mov     byte [si - 1], 13
.gap:   lodsb
        cmp     al, ' '
        je      .gap
        cmp     al, 13
        je      fail
        lea     dx, [si - 1]
        mov     [program], dx
.name:  lodsb
        cmp     al, 13
        jne     .name
        mov     byte [si - 1], 0

        ; Keep only this program's own memory, so that PROGRAM gets the rest.
        mov     sp, stack_top
        mov     bx, stack_top + 15
        shr     bx, 4
        mov     ah, 4Ah                 ; ES is the PSP's segment
        int     21h
        jc      fail

        mov     word [polls_recorded], 0
        mov     word [count2], COUNT2

        ; Channel 2 counting on its own, the speaker off.
        in      al, PORT_B
        and     al, 0FCh
        or      al, 1
        out     PORT_B, al
        mov     al, 0B4h                ; channel 2, low then high byte, mode 2
        out     PIT_CONTROL, al
        mov     ax, COUNT2
        out     PIT_COUNTER2, al
        mov     al, ah
        out     PIT_COUNTER2, al

        mov     ax, 3521h
        int     21h
        mov     [dos_entry], bx
        mov     [dos_entry + 2], es
        mov     ax, 2521h
        mov     dx, poll_recorder
        int     21h

        push    cs
        pop     es
        mov     [exec_block + 4], cs
        mov     [exec_block + 8], cs
        mov     [exec_block + 12], cs
        mov     bx, exec_block
        mov     dx, [program]
        mov     ax, 4B00h
        int     21h
        setc    bl
        cli
        mov     ax, cs
        mov     ss, ax
        mov     sp, stack_top
        sti
        mov     ds, ax
        mov     es, ax

        push    ds
        lds     dx, [dos_entry]
        mov     ax, 2521h
        int     21h
        pop     ds
        in      al, PORT_B
        and     al, 0FCh
        out     PORT_B, al
        test    bl, bl
        jnz     fail
        cmp     byte [state], DONE
        jne     fail
        mov     dx, result
        mov     cx, [polls_recorded]
        shl     cx, 2
        add     cx, samples - result
        jmp     write_file_and_exit

fail:   mov     ax, 4C01h
        int     21h

; The INT 21h handler while PROGRAM runs.
poll_recorder:
        cmp     ah, 0Bh
        je      .poll
        cmp     ah, 08h
        jne     .dos
        cmp     byte [cs:state], DONE
        jne     .dos
        mov     al, 0                   ; the key that ends the intro
        iret
.dos:   jmp     far [cs:dos_entry]

.poll:  pushf
        call    far [cs:dos_entry]
        cmp     byte [cs:state], DONE
        je      .waiting
        push    ax
        push    bx
        push    ds
        push    es
        push    cs
        pop     ds
        push    BIOS_DATA
        pop     es
        cmp     byte [state], MEASURING
        je      .record
        inc     word [warmup_polls]
        cmp     word [warmup_polls], WARMUP_POLLS
        jb      .return
        mov     ax, [es:TICK_COUNT]
        mov     [start_tick], ax
        mov     byte [state], MEASURING
.record:
        ; Both counters latched at once, as near as two instructions go.
        mov     al, 00h                 ; latch channel 0
        out     PIT_CONTROL, al
        mov     al, 80h                 ; latch channel 2
        out     PIT_CONTROL, al
        mov     bx, [polls_recorded]
        shl     bx, 2
        in      al, PIT_COUNTER0
        mov     ah, al
        in      al, PIT_COUNTER0
        xchg    al, ah
        mov     [samples + bx], ax
        in      al, PIT_COUNTER2
        mov     ah, al
        in      al, PIT_COUNTER2
        xchg    al, ah
        mov     [samples + bx + 2], ax
        inc     word [polls_recorded]
        cmp     word [polls_recorded], MAX_POLLS
        jae     .done
        mov     ax, [es:TICK_COUNT]
        sub     ax, [start_tick]
        cmp     ax, MEASURE_TICKS
        jb      .return
.done:  mov     byte [state], DONE
.return:
        pop     es
        pop     ds
        pop     bx
        pop     ax
        cmp     byte [cs:state], DONE
        jne     .iret
.waiting:
        mov     al, 0FFh                ; a character is waiting
.iret:  iret

%include "write_file.inc"

dos_entry       dd 0
start_tick      dw 0
warmup_polls    dw 0
program         dw 0
state           db WARMING

; EXEC's parameter block: the parent's environment, an empty command tail, the
; PSP's two FCBs; the segments are set at run time.
align 2
exec_block  dw 0, empty_tail, 0, 5Ch, 0, 6Ch, 0
empty_tail  db 0, 13

section .bss
result:
polls_recorded:                         ; set at the start
        resw    1
count2: resw    1
samples:
        resd    MAX_POLLS
        resb    512
stack_top:

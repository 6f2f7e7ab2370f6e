; INTRO.COM: a real-mode loader followed by the intro's 32-bit module, which it
; runs in flat protected mode.
;
; The loader checks the machine, keeps only the memory it needs, takes the
; 64,000-byte heap block from DOS, enables A20, and enters protected mode with
; interrupts off: flat 4 GiB code and data at base 0, so that the first
; megabyte lies at its physical addresses (the VGA window at A0000h, the ROM
; font at FFA6Eh). BIOS and DOS are reached by switching back to real mode for
; each call, which also lets pending timer and keyboard interrupts run. A
; processor exception is reported and ends the program in real mode.
;
; The module (module.ld) is position-independent, so it runs wherever DOS
; loaded this file. It begins with two dwords:
;   +0  the bytes of memory it needs from its start: image, zeroed data, stack
;   +4  the offset of its entry, called as
;       void entry(uint32_t (*interrupt)(uint32_t number, uint32_t ax),
;                  uint8_t* heap_block)
;       with the stack at the top of that memory and the direction flag clear.
; interrupt() issues INT number (10h or 21h) in real mode with AX = ax and
; returns the AX that the call leaves.
;
; Build: nasm -f bin -DHEAP_BYTES=64000 -DMODULE='"module.bin"' -o INTRO.COM loader.asm

cpu 8086                ; until the processor has been checked
org 100h

CODE32      equ 08h     ; flat 32-bit code, base 0, 4 GiB
DATA32      equ 10h     ; flat 32-bit data
CODE16      equ 18h     ; 16-bit code at the loader's segment, 64 KiB: the way back
DATA16      equ 20h     ; 16-bit data at the loader's segment, 64 KiB

EXCEPTIONS  equ 20      ; vectors 0 to 19; beyond the IDT's limit a vector faults as 13
%ifndef HEAP_BYTES
%error "HEAP_BYTES, the module's heap, is set by the build (-DHEAP_BYTES=...)"
%endif
HEAP_PARAGRAPHS equ (HEAP_BYTES + 15) / 16

EXIT_REFUSED   equ 1
EXIT_EXCEPTION equ 2

; The module's header, as module.ld writes it; an ASSERT there fails the link
; if the header is not these two dwords at the image's start.
MODULE_MEMORY equ 0
MODULE_ENTRY  equ 4

; Loads the flags with BX OP MASK (OP: and, or) and leaves in AX what they
; read back, which shows the bits that this processor keeps fixed; then puts
; the flags back from BX.
%macro probe_flags 2
        mov     ax, bx
        %1      ax, %2
        push    ax
        popf
        pushf
        pop     ax
        push    bx
        popf
%endmacro

start:
        ; An 8086 or 80186 keeps flag bits 12 to 15 set.
        pushf
        pop     bx
        probe_flags and, 0FFFh
        and     ax, 0F000h
        cmp     ax, 0F000h
        je      refuse_processor

cpu 286
        ; A memory manager runs DOS in virtual-8086 mode, where switching to
        ; protected mode ourselves is impossible.
        smsw    cx
        test    cl, 1
        mov     dx, msg_v86
        jnz     refuse

        ; A 286 in real mode keeps bits 12 to 14 (IOPL, NT) clear.
        probe_flags or, 7000h
        test    ax, 7000h
        jz      refuse_processor

cpu 386
        ; The x87: CR0.EM set by the BIOS means none; otherwise the status
        ; word reads 0 after FNINIT only where one answers.
        test    cl, 4
        jnz     refuse_processor
        fninit
        mov     ax, 0FFFFh
        fnstsw  ax
        test    al, al
        jnz     refuse_processor

        ; Keep this block only as far as the module's memory and the IDT
        ; above it; the one stack for real and protected mode moves to the top
        ; of the module's memory once the block has that size.
        mov     bx, [module + MODULE_MEMORY]
        add     bx, module
        mov     [stack_top], bx
        mov     [idt_offset], bx
        add     bx, EXCEPTIONS * 8 + 15
        shr     bx, 4
        mov     ah, 4Ah                 ; ES is the PSP's segment
        int     21h
        mov     dx, msg_memory
        jc      refuse
        mov     sp, [stack_top]

        mov     ah, 48h                 ; the heap block
        mov     bx, HEAP_PARAGRAPHS
        int     21h
        jc      refuse
        movzx   eax, ax
        shl     eax, 4
        push    eax                     ; the module's second argument

        ; The module's data and stack start zeroed, up to what was just pushed.
        mov     di, module_end
        mov     cx, sp
        sub     cx, di
        xor     al, al
        rep stosb

        ; Linear addresses of the loader and its tables.
        mov     [loader_segment], cs
        xor     eax, eax
        mov     ax, cs
        shl     eax, 4
        mov     [loader_base], eax
        mov     [gdt + CODE16 + 2], ax
        mov     [gdt + DATA16 + 2], ax
        mov     edx, eax
        shr     edx, 16
        mov     [gdt + CODE16 + 4], dl
        mov     [gdt + DATA16 + 4], dl
        lea     edx, [eax + gdt]
        mov     [gdtr + 2], edx
        movzx   edx, word [idt_offset]
        add     edx, eax
        mov     [idtr + 2], edx

        lea     edx, [eax + interrupt_in_real_mode]
        push    edx                     ; the module's first argument
        mov     edx, [module + MODULE_ENTRY]
        add     edx, eax
        add     edx, module
        push    edx                     ; its entry, taken by start32

        ; One interrupt gate per exception, to the stubs below.
        mov     di, [idt_offset]
        add     eax, exception_stubs
        mov     cx, EXCEPTIONS
.gate:  mov     [di], ax
        mov     dword [di + 2], 8E000000h | CODE32
        mov     edx, eax
        shr     edx, 16
        mov     [di + 6], dx
        add     eax, 4
        add     di, 8
        loop    .gate

        call    enable_a20

        cld
        cli
        lgdt    [gdtr]
        mov     di, start32
        jmp     to_protected

; --- Switching modes ---------------------------------------------------------

; From real mode with interrupts off to 32-bit flat protected mode, going on
; at the loader offset in DI with the same stack. The far return that loads
; CS comes right after the switch, as a mode switch requires; the old SS
; still serves for it.
to_protected:
        lidt    [idtr]
        mov     ebx, [loader_base]
        movzx   edi, di
        add     edi, ebx
        push    dword CODE32
        lea     ecx, [ebx + protected_entry]
        push    ecx
        mov     ecx, cr0
        or      cl, 1
        mov     cr0, ecx
        o32 retf
bits 32
protected_entry:                        ; EBX: the loader's base, EDI: where to go on
        mov     cx, DATA32
        mov     ds, cx
        mov     es, cx
        mov     fs, cx
        mov     gs, cx
        movzx   esp, sp
        add     esp, ebx
        mov     ss, cx
        jmp     edi
bits 16

; Called from the loader's 16-bit protected-mode code (CS = CODE16, flat
; stack); returns in real mode with the same stack. Keeps EAX, EBX, EDX. The
; 16-bit descriptors leave real-mode limits in the segment registers.
to_real:
        mov     cx, DATA16
        mov     ds, cx
        mov     es, cx
        mov     fs, cx
        mov     gs, cx
        sub     esp, [loader_base]
        mov     ss, cx
        push    word [loader_segment]
        push    word .real
        mov     ecx, cr0
        and     cl, 0FEh
        mov     cr0, ecx
        retf
.real:  mov     cx, cs
        mov     ds, cx
        mov     es, cx
        mov     fs, cx
        mov     gs, cx
        mov     ss, cx
        lidt    [real_idtr]
        ret

; uint32_t interrupt_in_real_mode(uint32_t number, uint32_t ax), called from
; the module: INT 10h or INT 21h in real mode with interrupts enabled.
bits 32
interrupt_in_real_mode:
        pushad
        mov     ebx, [esp + 36]
        mov     eax, [esp + 40]
        jmp     CODE16:.switch
bits 16
.switch:
        call    to_real
        sti
        cmp     bl, 10h
        jne     .dos
        int     10h
        jmp     .done
.dos:   int     21h
.done:  cli
        mov     di, .back
        jmp     to_protected
bits 32
.back:  mov     [esp + 28], eax         ; EAX as POPAD restores it
        popad
        ret

; The module runs and returns here.
start32:
        pop     eax
        call    eax
        jmp     CODE16:.switch
bits 16
.switch:
        call    to_real
        sti
        mov     al, 0
        jmp     quit

; Processor exceptions: the vector on the stack, then back to DOS.
bits 32
exception_stubs:
%assign vector 0
%rep EXCEPTIONS
        push    byte vector
        jmp     short exception
%assign vector vector + 1
%endrep
exception:
        pop     eax
        jmp     CODE16:.switch
bits 16
.switch:
        mov     cx, DATA32              ; the old stack may be what failed
        mov     ss, cx
        movzx   esp, word [cs:stack_top]
        add     esp, [cs:loader_base]
        call    to_real
        sti
        push    ax
        mov     ax, 0003h               ; text mode, so that the report can be read
        int     10h
        pop     ax
        aam                             ; AH, AL: the vector's decimal digits
        add     ax, '00'
        xchg    al, ah
        mov     [msg_exception_vector], ax
        mov     dx, msg_exception
        mov     ah, 09h
        int     21h
        mov     al, EXIT_EXCEPTION
        jmp     quit

; --- Real mode ---------------------------------------------------------------

refuse_processor:
        mov     dx, msg_processor
; Prints the message at DX and ends with EXIT_REFUSED, before A20, the
; display or the processor's mode have been touched.
refuse:
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h | EXIT_REFUSED
        int     21h

; Through the XMS driver where one is loaded, otherwise through port 92h.
; Everything the intro reads and writes lies below 1 MB; A20 only matters for
; font lookups of codes above 177, which the scene never makes.
enable_a20:
        mov     ax, 4300h
        int     2Fh
        cmp     al, 80h
        jne     .port
        mov     ax, 4310h
        int     2Fh
        mov     [xms_entry], bx
        mov     [xms_entry + 2], es
        push    cs
        pop     es
        mov     ah, 05h                 ; local enable
        call    far [xms_entry]
        cmp     ax, 1
        jne     .port
        mov     byte [a20_by], A20_BY_XMS
        ret
.port:  in      al, 92h
        test    al, 2
        jnz     .done                   ; already on: leave it as found
        or      al, 2
        and     al, 0FEh                ; bit 0 would reset the machine
        out     92h, al
        mov     byte [a20_by], A20_BY_PORT
.done:  ret

; Ends the program with exit code AL, A20 as it was found.
quit:
        push    ax
        cmp     byte [a20_by], A20_BY_XMS
        jb      .exit
        ja      .port
        mov     ah, 06h                 ; local disable
        call    far [xms_entry]
        jmp     .exit
.port:  in      al, 92h
        and     al, 0FCh
        out     92h, al
.exit:  pop     ax
        mov     ah, 4Ch
        int     21h

; --- Data --------------------------------------------------------------------

A20_BY_XMS  equ 1
A20_BY_PORT equ 2

msg_processor db "Needs a 386 or later with a 387.", 13, 10, "$"
msg_v86       db "Cannot run in virtual-8086 mode: remove the memory manager.", 13, 10, "$"
msg_memory    db "Not enough memory.", 13, 10, "$"
msg_exception db "Processor exception "
msg_exception_vector db "00; back to DOS.", 13, 10, "$"

a20_by          db 0
loader_segment  dw 0
stack_top       dw 0
idt_offset      dw 0
loader_base     dd 0
xms_entry       dd 0

gdtr      dw gdt_end - gdt - 1
          dd 0                          ; linear base, set at start
idtr      dw EXCEPTIONS * 8 - 1
          dd 0
real_idtr dw 3FFh                       ; the real-mode vector table at 0
          dd 0

align 8
gdt:    dq 0
        dw 0FFFFh, 0                    ; CODE32
        db 0, 9Ah, 0CFh, 0
        dw 0FFFFh, 0                    ; DATA32
        db 0, 92h, 0CFh, 0
        dw 0FFFFh, 0                    ; CODE16, base set at start
        db 0, 9Ah, 0, 0
        dw 0FFFFh, 0                    ; DATA16, base set at start
        db 0, 92h, 0, 0
gdt_end:

align 16
module: incbin MODULE
module_end:

/* The intro's 32-bit module: one flat image that the loader (loader.asm)
   appends and calls. Its code is position-independent, so the image runs at
   whatever address DOS loads INTRO.COM; the header holds only offsets. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(dos_main)

STACK_SIZE = 8192;

SECTIONS
{
    . = module_base;                  /* 0; another base only for the check */
    __module_start = .;

    /* Read by loader.asm at +0 and +4 (MODULE_MEMORY, MODULE_ENTRY); the
       ASSERT below keeps it the image's first eight bytes. */
    .header : {
        LONG(__memory_end - __module_start)   /* +0 memory the module needs */
        LONG(dos_main - __module_start)       /* +4 its entry */
    }
    .text : { *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) *(.got.plt) }
    .got : { *(.got) }

    /* Zeroed by the loader, as is the stack above it. */
    .bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) }
    . = ALIGN(16) + STACK_SIZE;
    __memory_end = .;

    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.interp) *(.dynamic) *(.dynsym) *(.dynstr) *(.hash) *(.gnu.hash) }
}

/* A GOT entry would hold an absolute address, which no one relocates. */
ASSERT(SIZEOF(.got) == 0, "the module must not hold absolute addresses (GOT entries)");

/* loader.asm reads the two dwords of the header at the image's start. */
ASSERT(ADDR(.header) == __module_start && SIZEOF(.header) == 8,
       "the header must be the image's first eight bytes, as loader.asm reads it")

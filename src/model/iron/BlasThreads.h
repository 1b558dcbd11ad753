#pragma once
// The BLAS's threads, which the sparse factor (SparseFactor.h) keeps on the calling thread.

// For a process that owns its BLAS (the command line, the window, the bench): the BLAS runs on
// the calling thread from now on, so that its threads sleep once after their start-up spin and
// are never woken again (each factor would otherwise hand them back at its end, and each time
// they spin a while before they sleep: a second of processor time per solve on many cores). A
// Python user's numpy keeps its threads: the module does not call this.
void KeepBlasSerial();

#pragma once

// How a document or report goes out: the print dialog hands the chosen one
// to the output engine, which prints, previews, saves or mails by it; a
// document window opened to print, save or mail unseen is asked for one.
// The numbers are those the output engine and the print dialog have always
// used between them.
enum class OutputMode : int {
    Print = 0,    // to the printer
    Preview = 1,  // the print preview
    Pdf = 2,      // a PDF file in a folder asked for
    Mail = 3,     // a PDF file sent by e-mail
    // The engine's state after the folder or the mail settings were
    // refused: nothing goes out until another mode is set.
    Cancelled = 4,
};

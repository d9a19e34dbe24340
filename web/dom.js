// The page's elements, by id, and the typing line, which the renderer moves
// from block to block of the transcript behind the last prompt.
export const $ = (id) => document.getElementById(id);
export const typingLine = $('line');

// Files the page gives: each is saved as a download of its chunks of bytes
// or text, named as the console's user would name it.

// The name of the file of the lines given: a set's carries its name.
export const exerciseFile = (setName) =>
    setName ? `exercises-${setName}.txt` : 'exercises.txt';

// Saves chunks (Uint8Arrays or strings) as a file of this name.
export function save(chunks, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob(chunks, {type: 'text/plain'}));
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 0);
}

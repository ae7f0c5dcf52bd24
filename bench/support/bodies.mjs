// Bodies for the benchmarks that move large answers: a JSON array of small objects, of about
// the given size in bytes, with a non-ASCII letter in every row.
export function jsonOfSize(size) {
  const rows = [];
  let length = 2;
  for (let index = 0; length < size; index += 1) {
    const row = JSON.stringify({ id: index, name: `café ${index}`, price: index * 1.5, tags: ['a', 'b'] });
    rows.push(row);
    length += Buffer.byteLength(row) + 1;
  }
  return `[${rows.join(',')}]`;
}

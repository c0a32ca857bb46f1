import { Fragment, type ReactNode } from 'react';
import { withTextSymbols } from '../icons/textSymbols';
import { parseRichTextBlocks, type RichTextBlock } from './parse';

// Bold, inline code, italic and a link (its address without blanks, holding at
// most one level of parentheses), tried in that order at each position; the
// leftmost mark wins and marks never nest or cross a line.
const INLINE_MARK = /\*\*([^*\n]+)\*\*|`([^`\n]+)`|\*([^*\n]+)\*|\[([^\]\n]+)\]\(((?:[^()\s]|\([^()\s]*\))*)\)/g;

/**
 * The address of a link worth naming: a web address. The window opens no
 * address, so a link is its text alone; a web address is named in its tooltip,
 * anything else (a script, a data address) is dropped.
 */
function webAddress(address: string): string | undefined {
  try {
    const url = new URL(address);
    return url.protocol === 'https:' || url.protocol === 'http:' ? url.href : undefined;
  } catch {
    return undefined;
  }
}

export function renderInlineMarks(text: string): ReactNode[] {
  const out: ReactNode[] = [];
  let last = 0;
  let key = 0;
  // Plain runs carry the program's pictographs as its own glyphs.
  const plain = (run: string) => {
    const drawn = withTextSymbols(run);
    return typeof drawn === 'string' ? drawn : <Fragment key={key++}>{drawn}</Fragment>;
  };
  for (const match of text.matchAll(INLINE_MARK)) {
    const at = match.index;
    if (at > last) out.push(plain(text.slice(last, at)));
    if (match[1] !== undefined) out.push(<strong key={key++}>{withTextSymbols(match[1])}</strong>);
    else if (match[2] !== undefined) out.push(<code key={key++}>{match[2]}</code>);
    else if (match[3] !== undefined) out.push(<em key={key++}>{withTextSymbols(match[3])}</em>);
    else {
      out.push(
        <span key={key++} className="safe-rich-link" title={webAddress(match[5]!)}>
          {withTextSymbols(match[4]!)}
        </span>,
      );
    }
    last = at + match[0].length;
  }
  if (last < text.length) out.push(plain(text.slice(last)));
  return out;
}

const HEADING_TAGS = ['h2', 'h3', 'h4', 'h5', 'h6', 'h6'] as const;

function renderBlock(block: RichTextBlock, key: number): ReactNode {
  switch (block.kind) {
    case 'heading': {
      const Tag = HEADING_TAGS[block.level - 1] ?? 'h6';
      return <Tag key={key}>{renderInlineMarks(block.text)}</Tag>;
    }
    case 'rule':
      return <hr key={key} />;
    case 'blockquote':
      return <blockquote key={key}>{renderInlineMarks(block.text)}</blockquote>;
    case 'table':
      return (
        <div key={key} className="safe-rich-table-wrap">
          <table>
            <thead>
              <tr>
                {block.headers.map((cell, column) => (
                  <th key={column} scope="col" className={`align-${block.alignments[column]}`}>
                    {renderInlineMarks(cell)}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {block.rows.map((row, index) => (
                <tr key={index}>
                  {row.map((cell, column) => (
                    <td key={column} className={`align-${block.alignments[column]}`}>
                      {renderInlineMarks(cell)}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      );
    case 'unordered-list':
    case 'ordered-list': {
      const List = block.kind === 'unordered-list' ? 'ul' : 'ol';
      return (
        <List key={key}>
          {block.items.map((item, index) => (
            <li key={index}>{renderInlineMarks(item)}</li>
          ))}
        </List>
      );
    }
    case 'paragraph':
      return <p key={key}>{renderInlineMarks(block.text)}</p>;
  }
}

export interface SafeRichTextProps {
  content: string;
  className?: string;
}

/** Server text as document elements; the input is only ever inserted as text. */
export function SafeRichText({ content, className = '' }: SafeRichTextProps) {
  const classes = `safe-rich-text ${className}`.trim();
  return <div className={classes}>{parseRichTextBlocks(content).map(renderBlock)}</div>;
}

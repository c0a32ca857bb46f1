// The divination workspace's chunk.
export { DivinationWorkspace, default } from './DivinationWorkspace';
export { DIVINATION_TOOLS, divinationToolEntry, type DivinationToolEntry, type DivinationToolId } from './tools';

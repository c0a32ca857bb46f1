import { DesktopApp } from './frame/DesktopApp';

export function App() {
  return <DesktopApp />;
}

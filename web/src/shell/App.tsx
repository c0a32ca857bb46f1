export function App() {
  return <main className="app-frame">Kestrane</main>;
}
